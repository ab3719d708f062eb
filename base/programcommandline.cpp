/*
 * Answers a program's command line in Korean on top of QCommandLineParser. Options and positional
 * arguments are registered first: each option goes to the parser, and those not hidden also go to
 * the list the help is built from. A single parse then either prints an answer and yields an exit
 * code, or yields nothing so that the program goes on. The refusal line is built from the parser's
 * state and its English error text, so it depends on Qt's wording.
 */
#include "base/programcommandline.h"

#include <cstdio>

namespace {

// The options Qt's widget application reads itself, with and without a value.
const char *const windowSystemValueOptions[] = { "platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle", "display", "geometry", "title",
    "name", "icon", "style", "stylesheet", "session", "visual" };
// These take no value, so they are registered without a value name.
const char *const windowSystemFlagOptions[]
    = { "reverse", "widgetcount", "nograb", "dograb", "sync", "testability" };

// Writes UTF-8 whatever the locale, and flushes so that the text is out before the caller acts on
// the exit code.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// A one-letter name gets one dash and a longer one two, so h and help give "-h, --help". A value
// name is appended, as in "--title <value>".
QString namesOf(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names.append(QString(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" <") + option.valueName() + QLatin1Char('>');
    return text;
}

// The option as the user spelled it: "-platform" or "--platform", without a value.
QString spelledAs(const QString &name, const QStringList &arguments)
{
    // The first element is the program path, so the search starts after it.
    for (const QString &argument : arguments.mid(1)) {
        // Cuts off a value joined with an equals sign: "-colour=red" is compared as "-colour",
        // whose name without the dash is "colour".
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        const int dashes = option.startsWith(QLatin1String("--")) ? 2 : 1;
        if (option.startsWith(QLatin1Char('-')) && option.mid(dashes) == name)
            return option;
    }
    // With no matching argument, the name is still shown, in its two-dash form.
    return QStringLiteral("--") + name;
}

// The parser's own messages are English; the option they quote is what our
// one line names.
QString refusalOf(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("알 수 없는 옵션입니다: ")
            + spelledAs(parser.unknownOptionNames().first(), arguments);
    const QString error = parser.errorText();
    // Takes everything between the first and the last quote mark, so a quote mark inside the
    // option's own text is kept.
    const QString quoted = error.section(QLatin1Char('\''), 1, -2);
    // These tests match the English text; a message that fits neither is shown whole by the last
    // line.
    if (error.startsWith(QLatin1String("Missing value")))
        return QStringLiteral("값이 필요한 옵션입니다: ") + quoted;
    if (error.startsWith(QLatin1String("Unexpected value")))
        return QStringLiteral("값을 받지 않는 옵션입니다: ") + quoted;
    return QStringLiteral("옵션을 읽을 수 없습니다: ") + error;
}

} // namespace

ProgramCommandLine::ProgramCommandLine(const QString &program, const QString &summary)
    : m_program(program)
    , m_summary(summary)
    , m_help({ QStringLiteral("h"), QStringLiteral("help") },
          QStringLiteral("이 도움말을 보여 주고 끝냅니다."))
    , m_version(QStringLiteral("version"), QStringLiteral("버전을 보여 주고 끝냅니다."))
{
    // "-platform" is one option, not the letters p, l, a, t, f, o, r, m.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Registered here, the two stand ahead of the program's own options in the help.
    addOption(m_help);
    addOption(m_version);
}

void ProgramCommandLine::addOption(const QCommandLineOption &option)
{
    // A hidden option is still parsed; it only stays out of the help list.
    m_parser.addOption(option);
    if (!(option.flags() & QCommandLineOption::HiddenFromHelp))
        m_shown.append(option);
}

void ProgramCommandLine::addPositionalArgument(const QString &name, const QString &description)
{
    // Kept as pairs, name at the even index and description after it; helpText() relies on this by
    // stepping in twos.
    m_parser.addPositionalArgument(name, description);
    m_positionals.append(name);
    m_positionals.append(description);
}

void ProgramCommandLine::acceptWindowSystemOptions()
{
    // The value name makes the parser take a value; without it the word after "-platform" would
    // count as a positional argument.
    for (const char *name : windowSystemValueOptions) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        addOption(option);
    }
    for (const char *name : windowSystemFlagOptions) {
        QCommandLineOption option { QLatin1String(name), QString() };
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        addOption(option);
    }
}

std::optional<int> ProgramCommandLine::answer(const QStringList &arguments)
{
    // parse() only reports failure, where process() would print and exit by itself. Failure is
    // checked first, so "--help --bogus" is refused rather than answered with the help.
    if (!m_parser.parse(arguments)) {
        print(stderr, m_program + QStringLiteral(": ") + refusalOf(m_parser, arguments));
        print(stderr, QStringLiteral("도움말: %1 --help").arg(m_program));
        return badUsage;
    }
    if (m_parser.isSet(m_help)) {
        print(stdout, helpText());
        return 0;
    }
    // Reached only without the help option, so help wins when both are given.
    if (m_parser.isSet(m_version)) {
        print(stdout, versionText());
        return 0;
    }
    return std::nullopt;
}

QString ProgramCommandLine::helpText() const
{
    QString usage = QStringLiteral("사용법: ") + m_program + QStringLiteral(" [옵션]");
    for (int i = 0; i < m_positionals.size(); i += 2)
        usage += QStringLiteral(" [") + m_positionals.at(i) + QLatin1Char(']');
    QStringList lines { usage, m_summary, QString(), QStringLiteral("옵션:") };
    // Options and positional arguments share one column width. With only "-h, --help" (10) and
    // "--version" (9) the width is 10, and names are padded to 12, which leaves at least two
    // spaces before a description.
    int width = 0;
    for (const QCommandLineOption &option : m_shown)
        width = qMax(width, namesOf(option).size());
    for (int i = 0; i < m_positionals.size(); i += 2)
        width = qMax(width, m_positionals.at(i).size());
    for (const QCommandLineOption &option : m_shown)
        lines.append(
            QStringLiteral("  ") + namesOf(option).leftJustified(width + 2) + option.description());
    if (!m_positionals.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("인수:"));
        for (int i = 0; i < m_positionals.size(); i += 2)
            lines.append(QStringLiteral("  ") + m_positionals.at(i).leftJustified(width + 2)
                + m_positionals.at(i + 1));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ProgramCommandLine::versionText() const
{
    return m_program + QStringLiteral(" (Paxendo 업로더) 버전 ") + productVersion();
}

QStringList ProgramCommandLine::arguments(int argc, char **argv)
{
    // Keeps the program path as the first element, which answer() expects.
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

QString ProgramCommandLine::productVersion()
{
    // The macro must expand to a string literal, as QStringLiteral needs one.
    return QStringLiteral(PAXENDO_VERSION);
}
