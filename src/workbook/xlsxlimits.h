#pragma once

#include <QtGlobal>

namespace songtao::xlsx {

// Limits of the format: rows and columns of a sheet.
constexpr quint32 kMaxRows = 1048576;
constexpr quint32 kMaxColumns = 16384;

} // namespace songtao::xlsx
