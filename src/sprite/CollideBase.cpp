/*
 * Provides the storage for the default matrix that new shapes point to.
 */
#include "sprite/CollideBase.h"

GLMatrix CollideBase::identityMatrix;
