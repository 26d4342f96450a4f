#ifndef STUDYENTRYPOINTS_H
#define STUDYENTRYPOINTS_H

class BaseStudyClass;

// The engine reaches the model only through these two: GenerateStudy returns
// the process's one study (which owns the reward model), DestructStudy
// releases it at tear-down. The study of the program defines them; engine
// tests define their own.
BaseStudyClass* GenerateStudy();
void DestructStudy();

#endif
