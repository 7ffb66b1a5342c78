/*
 * Defines the virtual destructor through which owners delete concrete recognisers.
 */
#include "MvInkRecognizer.h"

MvInkRecognizer::~MvInkRecognizer() = default;
