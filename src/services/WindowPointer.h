#pragma once

#include <QCursor>
#include <QObject>
#include <QString>

class QWidget;

namespace textquarry {

// The mouse pointer a window keeps for itself and its controls: a value
// (Pointer::Default, Busy, Custom) shown as Qt's arrow, busy cursor or the
// custom image. The hover rule: moving over a watched button shows the custom
// pointer, over the background or a watched frame the default arrow; while the
// busy pointer shows, moving changes nothing.
class WindowPointer : public QObject {
    Q_OBJECT
public:
    explicit WindowPointer(QWidget& window);

    int value() const { return m_value; }
    void setValue(int value);

    // The custom image from a cursor file; without one the platform's pointing
    // hand stands in. Returns false when the file cannot be loaded.
    bool loadCustomImage(const QString& cursorFile);
    bool hasCustomImage() const { return m_hasCustomImage; }

    void watchButton(QWidget& button);
    void watchBackground(QWidget& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(int value);

    QWidget& m_window;
    int m_value = 0;
    QCursor m_custom{Qt::PointingHandCursor};
    bool m_hasCustomImage = false;
};

// Reads a cursor file (.cur, or any image Qt reads) with its hot spot.
bool LoadCursorFile(const QString& path, QCursor& cursor);

} // namespace textquarry
