/*
 * Defines the reader interface's virtual destructor out of line, in one place.
 */
#include "platform/db/FieldValueView.h"

IFieldValueReader::~IFieldValueReader() = default;
