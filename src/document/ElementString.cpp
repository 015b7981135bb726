// SPDX-License-Identifier: BSL-1.0
#include <velcore/ElementString.h>

ElementString::~ElementString() {}
