#ifndef MODELGROUPCLASS_H
#define MODELGROUPCLASS_H

class BaseModelClass;

// One worker's tuple of submodel instances (the instances are not owned).
class ModelGroupClass {
 public:
  BaseModelClass** ModelList;
  int NumModels;

  ModelGroupClass();
  ~ModelGroupClass();
  ModelGroupClass(const ModelGroupClass&) = delete;
  ModelGroupClass& operator=(const ModelGroupClass&) = delete;

  void CreateModelList(int the_num_models);
  void SetModel(int ModelIndex, BaseModelClass* ModelAddress);
  // Identity, not name: another instance of the same submodel is not it.
  bool IsDependentOnModel(BaseModelClass* TheModel);
};

#endif
