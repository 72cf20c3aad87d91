#pragma once

#include "engine/search/Extractors.h"
#include "support/ReferenceExtractor.h"

#include <QList>
#include <QStringList>

namespace textquarry::test {

// Collects the rows an extraction gives, with their line numbers.
class RowList final : public ExtractState::RowSink {
public:
    void appendRow(QStringView row, qint64 line) override {
        rows.append(row.toString());
        lines.append(line);
    }
    QStringList rows;
    QList<qint64> lines;
};

// Collects the rows with their line numbers, to compare with the reference.
class NumberedRows final : public ExtractState::RowSink {
public:
    void appendRow(QStringView row, qint64 line) override { rows.append({row.toString(), line}); }
    QList<Reference::NumberedRow> rows;
};

} // namespace textquarry::test
