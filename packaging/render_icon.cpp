// Renders the product mark into the PNG sizes of the icon theme, or into a Windows icon file with
// several sizes, at build time, so the sized icons can never drift from the one SVG the window
// itself uses.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <vector>

namespace {

QImage render(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// An .ico file whose entries are PNG images, one per size (at most 256).
bool writeIco(QSvgRenderer &renderer, const QStringList &sizes, const QString &path)
{
    std::vector<std::pair<int, QByteArray>> images;
    for (const QString &text : sizes) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0 || size > 256)
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!render(renderer, size).save(&buffer, "PNG"))
            return false;
        images.emplace_back(size, png);
    }
    QByteArray out;
    appendLe(out, 0, 2);
    appendLe(out, 1, 2);
    appendLe(out, quint32(images.size()), 2);
    quint32 offset = quint32(6 + 16 * images.size());
    for (const auto &[size, png] : images) {
        appendLe(out, size == 256 ? 0 : quint32(size), 1);
        appendLe(out, size == 256 ? 0 : quint32(size), 1);
        appendLe(out, 0, 1);
        appendLe(out, 0, 1);
        appendLe(out, 1, 2);
        appendLe(out, 32, 2);
        appendLe(out, quint32(png.size()), 4);
        appendLe(out, offset, 4);
        offset += quint32(png.size());
    }
    for (const auto &entry : images)
        out.append(entry.second);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: render-icon SVG SIZE OUT.png | render-icon SVG SIZE,SIZE,... OUT.ico\n";
        return 2;
    }
    if (args.at(3).endsWith(QLatin1String(".ico"))) {
        QSvgRenderer renderer(args.at(1));
        if (!renderer.isValid() || !writeIco(renderer, args.at(2).split(QLatin1Char(',')), args.at(3))) {
            QTextStream(stderr) << "render-icon: cannot write " << args.at(3) << '\n';
            return 1;
        }
        return 0;
    }
    bool ok = false;
    const int size = args.at(2).toInt(&ok);
    QSvgRenderer renderer(args.at(1));
    if (!ok || size <= 0 || !renderer.isValid()) {
        QTextStream(stderr) << "render-icon: cannot render " << args.at(1) << " at " << args.at(2) << '\n';
        return 1;
    }
    const QImage image = render(renderer, size);
    if (!image.save(args.at(3), "PNG")) {
        QTextStream(stderr) << "render-icon: cannot write " << args.at(3) << '\n';
        return 1;
    }
    return 0;
}
