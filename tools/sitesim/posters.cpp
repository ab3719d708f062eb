/*
 * Serves a small poster catalogue: a search that answers JSON, and one PNG for each catalogue
 * entry. The search decodes the title from the raw query, filters the constant table and returns
 * picture addresses built by the same function that names the picture paths. Pictures are painted
 * from an entry's colours and number when first requested and then kept in a cache that the
 * picture handlers share.
 */
#include "tools/sitesim/posters.h"

#include "tools/sitesim/answers.h"
#include "tools/sitesim/sitesim.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextCodec>

#include <memory>
#include <mutex>

namespace sitesim {

namespace {

    struct Poster {
        const char *idx;
        const char *korean; // UTF-8
        const char *english;
        int year;
        QRgb sky;
        QRgb ground;
        QRgb accent;
    };

    // Made-up works, so the catalogue names nothing real.
    const Poster catalogue[] = {
        { "70101", "별빛 항해", "Starlight Voyage", 2021, 0xff1b1f4b, 0xff4f7afa, 0xfff5d76e },
        { "70102", "서울의 밤", "Seoul Nights", 2019, 0xff0d0d1a, 0xff40406d, 0xffff6b9a },
        { "70103", "바람의 정원", "Garden of Winds", 2022, 0xff2e7d5b, 0xffb8e0a8, 0xfffff3c4 },
        { "70104", "마지막 기차", "The Last Train", 2018, 0xff3a2418, 0xffb0643a, 0xffffc47a },
        { "70105", "푸른 파도", "Blue Waves", 2023, 0xff08306b, 0xff4fb3d9, 0xffffffff },
        { "70106", "별빛 항해 2", "Starlight Voyage 2", 2024, 0xff24124a, 0xff938eff, 0xfff5d76e },
        { "70107", "고양이 탐정", "Detective Cat", 2020, 0xff5b3a72, 0xffe59f5b, 0xff272c36 },
        { "70108", "한여름의 꿈", "Midsummer Dream", 2017, 0xffff9966, 0xffffd9a0, 0xff282844 },
    };

    QString koreanOf(const Poster &poster)
    {
        return QString::fromUtf8(poster.korean);
    }

    QString relPosterOf(const Poster &poster)
    {
        return QStringLiteral("%1 (%2, %3)")
            .arg(koreanOf(poster), QLatin1String(poster.english), QString::number(poster.year));
    }

    // Used both to register the handler and to build "img_url", so the two cannot drift apart. For
    // idx "70101" it gives "/duro/poster/70101.png".
    QByteArray picturePath(const Poster &poster)
    {
        return QByteArrayLiteral("/duro/poster/") + poster.idx + ".png";
    }

    // A poster without lettering: a sky, a moon or sun, hills and a few
    // stars, in the poster's colours.
    QByteArray drawPoster(const Poster &poster)
    {
        QImage image(400, 570, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor(poster.sky));
        sky.setColorAt(1, QColor(poster.ground));
        // A new QImage has undefined pixels; this fill covers the whole area before anything else
        // is painted.
        painter.fillRect(image.rect(), sky);

        // The glow fades from the accent colour to transparent at radius 90, so its edge melts
        // into the sky; the solid disc of radius 42 goes on top.
        QRadialGradient glow(QPointF(290, 150), 90);
        glow.setColorAt(0, QColor(poster.accent));
        glow.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(290, 150), 90, 90);
        painter.setBrush(QColor(poster.accent));
        painter.drawEllipse(QPointF(290, 150), 42, 42);

        painter.setBrush(QColor(255, 255, 255, 200));
        const uint seed = QByteArray(poster.idx).toUInt();
        for (uint i = 0; i < 24; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so the same idx gives the same stars on every
            // run. The remainders keep x in 0..399 and y in 0..319. For "70101" and i = 0, n is
            // 3438149957, which puts the star at (344, 176).
            const uint n = (seed * 2654435761u + i * 40503u) ^ (i * 97u);
            painter.drawEllipse(QPointF((n >> 3) % 400, (n >> 13) % 320), 1.6, 1.6);
        }

        QColor hill(poster.sky);
        // Hills are painted from back to front: the base line drops through 380, 435 and 490 while
        // the darkening factor rises through 130, 165 and 200, so nearer hills are darker and
        // overlap those behind.
        for (int layer = 0; layer < 3; ++layer) {
            QPainterPath path(QPointF(0, image.height()));
            const int base = 380 + layer * 55;
            path.lineTo(0, base);
            path.cubicTo(120, base - 70 + layer * 20, 240, base + 50, 400, base - 30);
            path.lineTo(400, image.height());
            painter.setBrush(hill.darker(130 + layer * 35));
            painter.drawPath(path);
        }
        painter.end();

        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        return png.data();
    }

    // "title=" as the site reads it: percent escapes, "+" for a space, EUC-KR.
    QString titleOf(const QByteArray &query)
    {
        // The first "title=" item wins. "+" is replaced before unescaping so that "%2B" stays a
        // plus, and the bytes are read as EUC-KR only after unescaping, since one Korean character
        // spans two bytes. simplified() trims and joins spaces: "title=+Blue++Waves" gives "Blue
        // Waves".
        for (const QByteArray &item : query.split('&')) {
            if (item.startsWith("title=")) {
                QByteArray value = item.mid(6);
                value.replace('+', ' ');
                return QTextCodec::codecForName("EUC-KR")
                    ->toUnicode(QByteArray::fromPercentEncoding(value))
                    .simplified();
            }
        }
        return QString();
    }

    bool matches(const Poster &poster, const QString &title)
    {
        // A part of either title is enough, in any case: "night" finds "Seoul Nights".
        return koreanOf(poster).contains(title, Qt::CaseInsensitive)
            || QLatin1String(poster.english).contains(title, Qt::CaseInsensitive);
    }

    Answer search(const Server &server, const QString &title)
    {
        QJsonArray found;
        for (const Poster &poster : catalogue) {
            // Every string contains the empty string, so without the first test a missing title
            // would list the whole catalogue instead of nothing.
            if (title.isEmpty() || !matches(poster, title))
                continue;
            // The base address is read for each request, not at installation, because the port may
            // be unknown until the server has started.
            found.append(QJsonObject { { "rel_poster", relPosterOf(poster) },
                { "img_url",
                    QString(server.httpBase() + QString::fromLatin1(picturePath(poster))) },
                { "idx", QString::fromLatin1(poster.idx) } });
        }
        return jsonAnswer({ { "post", found } });
    }

    // Each picture is drawn once, on the first request for it.
    class PictureCache {
    public:
        Answer picture(const Poster &poster)
        {
            // The lock stays held while drawing, so two simultaneous requests for a picture draw
            // it once and the reference into the hash stays valid. Requests for other pictures
            // wait meanwhile.
            std::lock_guard<std::mutex> lock(m_mutex);
            // operator[] inserts an empty entry for a new idx; empty therefore means "not drawn
            // yet".
            QByteArray &png = m_pictures[QByteArray(poster.idx)];
            if (png.isEmpty())
                png = drawPoster(poster);
            Answer answer = Answer::text(png);
            answer.contentType = "image/png";
            return answer;
        }

    private:
        std::mutex m_mutex;
        QHash<QByteArray, QByteArray> m_pictures;
    };

} // namespace

void installPosterCatalogue(Server &server)
{
    // The handler keeps a reference to the server that stores it, so the server must stay at the
    // same address for as long as it serves.
    server.handle("/duro/poster.php",
        [&server](const Request &request) { return search(server, titleOf(request.query)); });
    // The picture handlers share this cache, which lives as long as one of them does.
    const auto pictures = std::make_shared<PictureCache>();
    for (const Poster &poster : catalogue) {
        // Capturing the loop's reference is valid after the loop because it names an element of
        // the static catalogue, not a copy.
        server.handle(picturePath(poster),
            [pictures, &poster](const Request &) { return pictures->picture(poster); });
    }
}

} // namespace sitesim
