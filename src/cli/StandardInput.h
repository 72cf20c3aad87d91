#pragma once

#include "engine/system/InputFile.h"

#include <QString>
#include <memory>

namespace textquarry::cli {

// The path that stands for standard input among the input files. It holds a
// NUL byte, which no real path can, so no file is ever taken for it.
const QString& StandardInputPath();

// The input files of the tool: standard input (the descriptor `input`) for
// StandardInputPath(), read by the same rules as any file (a regular file from
// where it stands on, read in stretches; anything else, a pipe or a terminal,
// to its end), and every other path from `files`.
class StandardInputFiles final : public FileOpener {
public:
    StandardInputFiles(std::shared_ptr<FileOpener> files, int input);

    OpenedFile open(const QString& path) override;
    FileIdentity identify(const QString& path) override;

private:
    std::shared_ptr<FileOpener> m_files;
    int m_input;
};

} // namespace textquarry::cli
