#include <GUI_DescrLib/CScreenItem.h>

GUI_DescrLib::CScreenItem::~CScreenItem() = default;
