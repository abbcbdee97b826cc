// Three-vector arithmetic on glvector, for the camera of GLMatrix::populateToLookAt and anyone needing a
// length or a cross product.
#pragma once

#include "graphics/GLMatrix.h"

namespace GLMatrixMath {

// Exact float equality of all three components.
bool vectorsAreEqual(glvector a, glvector b);
float vectorLength(glvector v);
// A zero-length vector comes back unchanged.
glvector vectorNormalize(glvector v);
glvector vectorNegate(glvector v);
// a - b.
glvector vectorDifference(glvector a, glvector b);
glvector vectorScaleUniform(glvector v, float s);
glvector vectorCross(glvector a, glvector b);

}  // namespace GLMatrixMath
