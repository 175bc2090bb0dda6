#include "foundation/localization/UnknownBase.h"

TUnknownBase::~TUnknownBase() = default;
