#ifndef POSTSELECTGROUP_H
#define POSTSELECTGROUP_H

#include "BaseClasses/BaseGroupClass.h"

// The group of the cases of one activity: timed by its first member, it
// chooses the case that fires, by rank and weight, at the moment it fires.
// To the event list it offers rank 1 and weight 1.0 whatever its cases say.
class PostselectGroup : public BaseGroupClass {
 public:
  PostselectGroup();
  explicit PostselectGroup(int n);

  ~PostselectGroup() override;
  double Weight() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
};

#endif
