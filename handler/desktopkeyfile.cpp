/*
 * Edits a key file as a list of raw lines, so lines that are not touched are written back as they
 * were read. load() fills the list, value() looks things up in it, setValue() and remove() change
 * it in memory, and save() writes it out, so a caller that wants to keep existing content must
 * load first. A lookup goes from the group's header to the key's line and takes the first match.
 */
#include "handler/desktopkeyfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>
#include <iterator>

namespace {

// Desktop entries and mimeapps.list are small; a larger one is not ours to rewrite.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

bool isGroupHeader(const QString &line)
{
    const QString text = line.trimmed();
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

// The key of a "key=value" line (spaces around "=" do not count), or "".
QString keyOf(const QString &line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || line.startsWith(QLatin1Char('#')))
        return QString();
    return line.left(equals).trimmed();
}

// The key-file escapes: the letter after a backslash and what it stands for.
// A leading space is written as "\\s" so that it is not trimmed away.
const struct {
    char letter;
    char character;
} escapes[] = { { '\\', '\\' }, { 'n', '\n' }, { 't', '\t' }, { 'r', '\r' } };

// A newline in a value becomes a backslash and n, which keeps one key on one line. Only the first
// leading space needs "\s", because trimming stops there.
QString escaped(const QString &value)
{
    QString text;
    for (const QChar c : value) {
        const auto escape = std::find_if(std::begin(escapes), std::end(escapes),
            [c](const auto &e) { return c == QLatin1Char(e.character); });
        if (escape != std::end(escapes))
            text += QLatin1Char('\\') + QLatin1Char(escape->letter);
        else
            text += c;
    }
    if (text.startsWith(QLatin1Char(' ')))
        text.replace(0, 1, QStringLiteral("\\s"));
    return text;
}

QChar unescapedCharacter(QChar letter)
{
    if (letter == QLatin1Char('s'))
        return QLatin1Char(' ');
    for (const auto &escape : escapes) {
        if (letter == QLatin1Char(escape.letter))
            return QLatin1Char(escape.character);
    }
    return letter;
}

QString unescaped(const QString &text)
{
    QString value;
    for (int i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no letter after it and stays as it is. ++i consumes the
        // letter, so in "\\n" the second backslash does not start another escape: the result is a
        // backslash and n.
        const bool escape = text.at(i) == QLatin1Char('\\') && i + 1 < text.size();
        value += escape ? unescapedCharacter(text.at(++i)) : text.at(i);
    }
    return value;
}

} // namespace

DesktopKeyFile::DesktopKeyFile(const QString &path)
    : m_path(path)
{
}

bool DesktopKeyFile::load()
{
    m_lines.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1 파일을 읽을 수 없습니다.").arg(m_path);
        return false;
    }
    // One byte past the limit is enough to tell that the file is too large without reading all of
    // it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    // Another program's file that is not clean UTF-8 text would not survive
    // our rewrite byte for byte: it is left as it is.
    QTextCodec::ConverterState state;
    const QString text
        = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a file cut off inside a multi-byte character. m_lines is still empty
    // here, so a caller must stop after a failure: save() would write an empty file.
    if (bytes.size() > maxFileBytes || bytes.contains('\0') || state.invalidChars > 0
        || state.remainingChars > 0) {
        m_error = QStringLiteral("%1 파일이 올바른 텍스트가 아니어서 고치지 않았습니다. "
                                 "파일을 확인해 주세요.")
                      .arg(m_path);
        return false;
    }
    m_lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into a, b and an empty string. save() ends each line with a newline, so
    // keeping that last string would add a blank line on each rewrite.
    if (m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

bool DesktopKeyFile::save() const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Write errors need no check here: QSaveFile remembers them, and commit() then returns false
    // and leaves the old file in place.
    for (const QString &line : m_lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

int DesktopKeyFile::groupLine(const QString &group) const
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).trimmed() == header)
            return i;
    }
    return -1;
}

int DesktopKeyFile::keyLine(const QString &group, const QString &key) const
{
    const int header = groupLine(group);
    if (header < 0)
        return -1;
    for (int i = header + 1; i < m_lines.size() && !isGroupHeader(m_lines.at(i)); ++i) {
        if (keyOf(m_lines.at(i)) == key)
            return i;
    }
    return -1;
}

QString DesktopKeyFile::value(const QString &group, const QString &key) const
{
    const int line = keyLine(group, key);
    if (line < 0)
        return QString();
    const QString &text = m_lines.at(line);
    // Trimming comes before unescaping, so a leading space stored as "\s" survives it.
    return unescaped(text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed());
}

void DesktopKeyFile::setValue(const QString &group, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + escaped(value);
    const int existing = keyLine(group, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    int header = groupLine(group);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + group + QLatin1Char(']'));
        header = m_lines.size() - 1;
    }
    // After the group's last key, so blank lines before the next group stay there.
    int insertAt = header + 1;
    // With the lines [A], x=1, blank, [B], the header is 0, x=1 sets insertAt to 2 and the loop
    // stops at [B], so the new key lands between x=1 and the blank line.
    for (int i = header + 1; i < m_lines.size() && !isGroupHeader(m_lines.at(i)); ++i) {
        if (!m_lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, line);
}

// A group left with nothing but blank lines goes as well.
void DesktopKeyFile::remove(const QString &group, const QString &key)
{
    const int line = keyLine(group, key);
    if (line < 0)
        return;
    m_lines.removeAt(line);
    // The key was found, so its header exists and this is not -1. A comment line counts as content
    // and keeps the group.
    const int header = groupLine(group);
    int end = header + 1;
    for (; end < m_lines.size() && !isGroupHeader(m_lines.at(end)); ++end) {
        if (!m_lines.at(end).trimmed().isEmpty())
            return;
    }
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
    while (!m_lines.isEmpty() && m_lines.last().trimmed().isEmpty())
        m_lines.removeLast();
}
