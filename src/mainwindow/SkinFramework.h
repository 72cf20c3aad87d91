#pragma once

#include <QString>

class QWidget;

namespace textquarry {

// Our small skin engine: a skin file holds a Qt style sheet, which is applied
// to a window and everything on it. The option flags and the two switches are
// kept as the engine's state; the window's look comes from the style sheet.
class SkinFramework {
public:
    // Option flags.
    static constexpr int SkinChildControls = 1;

    // Reads the skin file; false (and nothing loaded) when it cannot be read.
    // The section names a part of the file; our skins have one part, "".
    bool LoadSkin(const QString& path, const QString& section);
    bool isLoaded() const { return m_loaded; }
    const QString& styleSheet() const { return m_styleSheet; }

    int options() const { return m_options; }
    void setOptions(int options) { m_options = options; }
    bool skinDialogs() const { return m_skinDialogs; }
    void setSkinDialogs(bool on) { m_skinDialogs = on; }
    bool skinFrames() const { return m_skinFrames; }
    void setSkinFrames(bool on) { m_skinFrames = on; }

    // Gives the window the loaded skin; nothing happens when none is loaded.
    void ApplyWindow(QWidget& window) const;

private:
    QString m_styleSheet;
    bool m_loaded = false;
    int m_options = 0;
    bool m_skinDialogs = false;
    bool m_skinFrames = false;
};

} // namespace textquarry
