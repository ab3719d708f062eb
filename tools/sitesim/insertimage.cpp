#include "tools/sitesim/answers.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitestate.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace sitesim {

namespace {

    // The picture is kept and served at its own path (over http as well, so the
    // editor page can show it); the answer is "address^name^AxBxWIDTHxHEIGHT",
    // A x B being the size of the site's thumbnail.
    Answer storePicture(Server &server, SiteState &state, const Part &file)
    {
        QBuffer buffer;
        buffer.setData(file.content);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull())
            return eucKrAnswer(QStringLiteral("이미지 파일만 올릴 수 있습니다."));

        const QByteArray path
            = "/editor/upload/" + QByteArray::number(state.nextPictureNumber()) + '.' + format;
        Answer picture = Answer::text(file.content);
        picture.contentType = "image/" + format;
        server.answer(path, picture);

        const QString name = QString::fromUtf8(file.fileName)
                                 .section(QLatin1Char('\\'), -1)
                                 .remove(QLatin1Char('^'));
        const QSize box(100, 100);
        const QSize thumbnail = image.size().boundedTo(box) == image.size()
            ? image.size()
            : image.size().scaled(box, Qt::KeepAspectRatio);
        return eucKrAnswer(
            QStringLiteral("<html><body>%1^%2^%3x%4x%5x%6</body></html>")
                .arg(server.httpBase() + QString::fromLatin1(path), name.toHtmlEscaped(),
                    QString::number(thumbnail.width()), QString::number(thumbnail.height()),
                    QString::number(image.width()), QString::number(image.height())));
    }

} // namespace

// "/editor/insert_imageNew.php" on the picture host: a picture for a
// description, from a logged-in seller. Answers in EUC-KR, like the site.
void installImageEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/editor/insert_imageNew.php", [state, &server](const Request &request) {
        if (state->userOf(request).isEmpty())
            return eucKrAnswer(QStringLiteral("로그인 후 이용해 주세요."));
        const Part *act = request.part("act");
        const Part *file = request.part("AttachFile");
        if (!act || act->content != "ok" || !file || file->content.isEmpty())
            return eucKrAnswer(QStringLiteral("잘못된 요청입니다."));
        return storePicture(server, *state, *file);
    });
}

} // namespace sitesim
