// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <string>

class C_BufferModel;
class C_TextBufferModel;

/// @file
/// Render a linked variable as the text an edit box shows. Each replaces out.

/// \addtogroup platform
/// @{

/// The selected bytes as a hexadecimal dump: upper-case pairs, 16 a line,
/// separated by one space except for a tab between the 8th and the 9th, each
/// line ended by CR LF; for example "0A 1B FF\r\n". An empty selection gives
/// an empty text.
VELPLATFORM_API void Buffer2Str(std::string& out, const C_BufferModel& buffer);

/// The text of the buffer: the whole text when bWhole is true, else the
/// selected range.
VELPLATFORM_API void TextBuffer2Str(std::string& out, const C_TextBufferModel& buffer, bool bWhole);

/// The number in the shortest decimal form that reads back as the same double
/// ("%.*g" with the least precision from 1 to 17 that round-trips, widened to
/// the digits of the integer part below 1e17 so that integers carry no
/// exponent), for example 0.1 -> "0.1", 2500 -> "2500", 1e-07 -> "1e-07".
/// Not-a-number gives "nan", infinities "inf" and "-inf".
VELPLATFORM_API void Float2Str(std::string& out, double value);

/// @}
