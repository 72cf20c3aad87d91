#pragma once

#include "ExtractionWindow.h"
#include "engine/rows/RowSink.h"
#include "engine/text/DocumentReader.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace textquarry::ExtractState {

// The engine of every mode on a document held in memory: finds the matching
// lines and calls sink.appendRow for every row the results list gets from it,
// with its line number. Lines are cut at CR LF in Windows text, at LF in
// Linux text.
void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink, TextFormat format = TextFormat::Windows);

} // namespace textquarry::ExtractState
