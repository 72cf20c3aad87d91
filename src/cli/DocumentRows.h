#pragma once

#include "engine/DocumentReader.h"
#include "engine/Extractors.h"

#include <QStringView>

namespace textquarry::cli {

class Utf8RowWriter;

// Writes the rows the results list would get from the document, exactly as
// ExtractState::ExtractRows gives them. The lines of an 8-bit document go
// from its bytes to UTF-8 directly.
void WriteDocumentRows(const Document& document, ExtractState::ExtractionWindow window,
                       QStringView word, bool matchCase, Utf8RowWriter& writer);

} // namespace textquarry::cli
