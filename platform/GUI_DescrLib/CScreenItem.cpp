// SPDX-License-Identifier: BSL-1.0
#include <GUI_DescrLib/CScreenItem.h>

// Defined as defaulted here; Release in the header deletes through this virtual destructor.
GUI_DescrLib::CScreenItem::~CScreenItem() = default;
