// Draws the program icon at the sizes the program ships. Built by hand when the
// icon changes, not by the project build:
//   g++ -std=c++20 -fPIC draw-icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw-icon
//   QT_QPA_PLATFORM=offscreen ./draw-icon ..
// The picture: a page of text with one line lifted out of it, the way the
// program pulls lines out of files.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

void drawIcon(QPainter& painter) {
    // Drawn on a 256 x 256 grid; the painter scales it.
    const QColor ink(0x2f, 0x3e, 0x4e);
    const QColor textLine(0x9a, 0xa5, 0xb1);
    const QColor slab(0xf2, 0xa9, 0x3b);
    const QColor slabEdge(0xa8, 0x62, 0x10);

    // The page with its folded corner.
    QPainterPath page;
    page.moveTo(36, 20);
    page.lineTo(150, 20);
    page.lineTo(190, 60);
    page.lineTo(190, 236);
    page.lineTo(36, 236);
    page.closeSubpath();
    painter.setPen(QPen(ink, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xfb, 0xfb, 0xf8));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(150, 20);
    fold.lineTo(150, 60);
    fold.lineTo(190, 60);
    painter.setBrush(QColor(0xdd, 0xe3, 0xe9));
    painter.drawPath(fold);

    // Lines of text.
    painter.setPen(QPen(textLine, 12, Qt::SolidLine, Qt::RoundCap));
    struct TextLine {
        int y;
        int right;
    };
    for (const TextLine line :
         {TextLine{56, 124}, TextLine{86, 164}, TextLine{176, 150}, TextLine{206, 164}})
        painter.drawLine(60, line.y, line.right, line.y);

    // The lifted line: a slab pulled out past the page's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(QRectF(92, 124, 156, 40), 8, 8);
    painter.setPen(QPen(slabEdge, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(slab);
    painter.drawRoundedRect(QRectF(84, 114, 156, 40), 8, 8);
    painter.setPen(QPen(QColor(0x5a, 0x34, 0x08), 10, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(104, 134, 212, 134);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 256.0, size / 256.0);
        drawIcon(painter);
        painter.end();
        image.save(QStringLiteral("%1/textquarry-%2.png").arg(folder).arg(size));
    }
    return 0;
}
