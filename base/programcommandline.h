#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of one of the product's programs, read before any
// application object exists: --help and --version are answered in Korean on
// standard output, and an unknown option or a missing value is refused with
// one line on standard error that names it. Neither needs a display nor
// starts anything. The program reads its own options from parser() afterwards.
class ProgramCommandLine {
public:
    // The exit code of a refused command line.
    static constexpr int badUsage = 2;

    ProgramCommandLine(const QString &program, const QString &summary);

    void addOption(const QCommandLineOption &option);
    void addPositionalArgument(const QString &name, const QString &description);
    // For programs on a widget application: Qt's own window-system options
    // (-platform, -display, -style …) pass without appearing in the help.
    void acceptWindowSystemOptions();

    // Reads the arguments (the program path first). The exit code once the
    // command line has been answered here; nothing when the program goes on.
    std::optional<int> answer(const QStringList &arguments);

    const QCommandLineParser &parser() const { return m_parser; }
    QString helpText() const;
    QString versionText() const;

    // The process's arguments as the system passed them, in the local encoding.
    static QStringList arguments(int argc, char **argv);
    // The product's one version number.
    static QString productVersion();

private:
    QString m_program;
    QString m_summary;
    QList<QCommandLineOption> m_shown;
    QStringList m_positionals;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};
