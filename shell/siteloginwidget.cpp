/*
 * Shows the login form, fills it from the settings or from a launch URL, and runs the login. The
 * constructor builds the form, restores the settings and only then connects the signals. The first
 * show may start a single-shot timer, which ends in the same onLoginButtonClicked() as the button
 * and the Return key. That method stores the settings, checks the input and calls login(), which
 * on success hands the cookies to the web view and emits onLoginResult(), the main window's cue to
 * open the work page.
 */
#include "shell/siteloginwidget.h"

#include "data/settingskeys.h"
#include "frame/widgetutilities.h"
#include "site/wwcontrolfactory.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// One row of the site box. The row's position is also what the settings remember as the chosen
// site, so inserting or reordering rows would make a stored number point at another site; new rows
// belong at the end.
struct SiteRow {
    const char *name;
    // Empty for the first site, whose ids are sent without a suffix.
    const char *code;
};

// Display name and the code appended to the id at login. Two sites share "@W".
const SiteRow siteRows[] = {
    { "Paxendo", "" },
    { "Morvane", "@C" },
    { "Talvisk", "@W" },
    { "Dantrelo", "@W" },
    { "Orvesk", "@B" },
    { "Belmaro", "@J" },
    { "Sundravi", "@T" },
    { "Yavrelo", "@O" },
    { "Kestova", "@F" },
    { "Lumiret", "@H" },
    { "Nelvaro", "@Z" },
    { "Grenhalo", "@V" },
    { "Pelquor", "@N" },
    { "Fendrova", "@M" },
};

// The selector works by object name, so it has to match the name setupForm() gives the frame.
const char frameStyleSheet[] = "#siteLoginFrame{ background-color: QLinearGradient(x1: 0,y1: "
                               "0, x2: 0, y2: 1,   stop: 0 #40406D,stop: 1 #282844); }";

// The muted lilac of the page's secondary text: an empty field must not look filled in.
const QColor placeholderColour(0x89, 0x89, 0xA5);

} // namespace

SiteLoginWidget::SiteLoginWidget(QWidget *parent)
    : QWidget(parent)
    , m_launchArguments(QCoreApplication::arguments().mid(1))
{
    setupForm();
    fillSites();
    restoreSettings();
    m_automaticLogin = new QTimer(this);
    m_automaticLogin->setObjectName(QStringLiteral("automaticLoginTimer"));
    m_automaticLogin->setSingleShot(true);
    m_automaticLogin->setTimerType(Qt::PreciseTimer);
    m_automaticLogin->setInterval(automaticLoginDelayMs);
    connectForm();
}

// Replaces the arguments taken from the command line. It has to come before the widget is first
// shown, because showEvent() looks at them just once.
void SiteLoginWidget::setLaunchArguments(const QStringList &arguments)
{
    m_launchArguments = arguments;
}

void SiteLoginWidget::setupForm()
{
    setObjectName(QStringLiteral("SiteLoginWidget"));
    resize(1081, 878);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_siteLoginFrame = new QFrame(this);
    m_siteLoginFrame->setObjectName(QStringLiteral("siteLoginFrame"));
    m_siteLoginFrame->setStyleSheet(QLatin1String(frameStyleSheet));
    outer->addWidget(m_siteLoginFrame);

    // The four expanding spacers surround cell (1, 1) and share the spare room, which keeps the
    // form in the middle of the frame.
    auto *grid = new QGridLayout(m_siteLoginFrame);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->addLayout(createLogoColumn());
    m_loginCenterLine = new QFrame(m_siteLoginFrame);
    m_loginCenterLine->setObjectName(QStringLiteral("loginCenterLine"));
    m_loginCenterLine->setFrameShape(QFrame::VLine);
    m_loginCenterLine->setFrameShadow(QFrame::Plain);
    row->addWidget(m_loginCenterLine);
    row->addLayout(createFieldColumn());
    grid->addLayout(row, 1, 1);
}

QLayout *SiteLoginWidget::createLogoColumn()
{
    auto *column = new QVBoxLayout();
    // Together with the left margin of 160 in createFieldColumn() this keeps the centre line about
    // midway between the two columns.
    column->setContentsMargins(0, 0, 159, 0);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_welcomeLabel = new QLabel(QStringLiteral("Welcome to"), m_siteLoginFrame);
    m_welcomeLabel->setObjectName(QStringLiteral("welcomeLabel"));
    column->addWidget(m_welcomeLabel);
    m_loginLogoLabel = new QLabel(m_siteLoginFrame);
    m_loginLogoLabel->setObjectName(QStringLiteral("loginLogoLabel"));
    m_loginLogoLabel->setPixmap(sharpPixmap(QStringLiteral(":/images/login_logo.png")));
    column->addWidget(m_loginLogoLabel);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return column;
}

QLayout *SiteLoginWidget::createFieldColumn()
{
    auto *column = new QVBoxLayout();
    column->setContentsMargins(160, 0, 0, 0);
    column->setSpacing(12);
    m_userIdEdit = createField("userIdEdit", QStringLiteral("아이디"));
    column->addWidget(m_userIdEdit);
    m_userPasswordEdit = createField("userPasswordEdit", QStringLiteral("비밀번호"));
    m_userPasswordEdit->setEchoMode(QLineEdit::Password);
    column->addWidget(m_userPasswordEdit);
    m_siteComboBox = new QComboBox(m_siteLoginFrame);
    m_siteComboBox->setObjectName(QStringLiteral("siteComboBox"));
    m_siteComboBox->setFixedSize(340, 48);
    column->addWidget(m_siteComboBox);

    auto *checks = new QHBoxLayout();
    checks->setSpacing(24);
    m_checkboxLoginSave = new QCheckBox(QStringLiteral("아이디 저장"), m_siteLoginFrame);
    m_checkboxLoginSave->setObjectName(QStringLiteral("checkboxLoginSave"));
    checks->addWidget(m_checkboxLoginSave);
    m_checkBoxAutoLogin = new QCheckBox(QStringLiteral("로그인 상태 유지"), m_siteLoginFrame);
    m_checkBoxAutoLogin->setObjectName(QStringLiteral("checkBoxAutoLogin"));
    checks->addWidget(m_checkBoxAutoLogin);
    checks->addStretch();
    column->addLayout(checks);

    m_buttonLogin = new QPushButton(QStringLiteral("로그인"), m_siteLoginFrame);
    m_buttonLogin->setObjectName(QStringLiteral("buttonLogin"));
    m_buttonLogin->setFixedSize(340, 56);
    column->addWidget(m_buttonLogin);
    m_copyrightLabel
        = new QLabel(QStringLiteral("Copyright 2026 Paxendo. 모든 권리 보유."), m_siteLoginFrame);
    m_copyrightLabel->setObjectName(QStringLiteral("copyrightLabel"));
    column->addWidget(m_copyrightLabel);
    return column;
}

QLineEdit *SiteLoginWidget::createField(const char *objectName, const QString &placeholder)
{
    auto *field = new QLineEdit(m_siteLoginFrame);
    field->setObjectName(QLatin1String(objectName));
    field->setFixedSize(340, 48);
    field->setPlaceholderText(placeholder);
    // A screen reader names the field by its placeholder, which a typed text hides.
    field->setAccessibleName(placeholder);
    // A style sheet's colour also becomes the placeholder's whenever the field is polished
    // or its palette is resolved anew, so the dimmer colour is set again after each of these.
    field->installEventFilter(this);
    // Done directly this first time: eventFilter() compares with the member pointers, which are
    // not set until this method has returned.
    dimPlaceholder(field);
    return field;
}

// The early return is what ends the recursion: setPalette() sends a PaletteChange, which brings
// eventFilter() back here, and the second pass finds both groups already dimmed. The disabled
// group is left alone.
void SiteLoginWidget::dimPlaceholder(QLineEdit *field)
{
    QPalette palette = field->palette();
    if (palette.color(QPalette::Active, QPalette::PlaceholderText) == placeholderColour
        && palette.color(QPalette::Inactive, QPalette::PlaceholderText) == placeholderColour)
        return;
    palette.setColor(QPalette::Active, QPalette::PlaceholderText, placeholderColour);
    palette.setColor(QPalette::Inactive, QPalette::PlaceholderText, placeholderColour);
    field->setPalette(palette);
}

bool SiteLoginWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool restyled
        = type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::PaletteChange;
    if (restyled && (watched == m_userIdEdit || watched == m_userPasswordEdit))
        dimPlaceholder(static_cast<QLineEdit *>(watched));
    // The event is only observed; the field still handles it itself.
    return QWidget::eventFilter(watched, event);
}

// The code travels as the item's data, where login() and selectSiteOf() read it. The leading
// blanks are part of the shown text alone.
void SiteLoginWidget::fillSites()
{
    for (const SiteRow &row : siteRows)
        m_siteComboBox->addItem(
            QLatin1String("   ") + QLatin1String(row.name), QLatin1String(row.code));
}

// The autoLogin member is kept for showEvent(), which decides on the automatic login. Without a
// remembered id the site, id and password stay as the form was built; the password is filled in
// only when both settings are on.
void SiteLoginWidget::restoreSettings()
{
    const QSettings settings;
    autoLogin = SettingsKeys::autoLogin.read(settings);
    m_checkBoxAutoLogin->setChecked(autoLogin);
    const bool remember = SettingsKeys::userIdMemorys.read(settings);
    m_checkboxLoginSave->setChecked(remember);
    if (!remember)
        return;
    m_siteComboBox->setCurrentIndex(SettingsKeys::siteSelect.read(settings));
    m_userIdEdit->setText(SettingsKeys::userId.read(settings));
    if (autoLogin)
        m_userPasswordEdit->setText(rememberedPassword());
}

// Made after the settings are restored, so restoring them does not couple the boxes.
void SiteLoginWidget::connectForm()
{
    connect(m_buttonLogin, &QPushButton::clicked, this, &SiteLoginWidget::onLoginButtonClicked);
    connect(m_automaticLogin, &QTimer::timeout, this, &SiteLoginWidget::onLoginButtonClicked);
    connect(m_userPasswordEdit, &QLineEdit::returnPressed, this,
        &SiteLoginWidget::onLoginButtonClicked);
    connect(m_checkBoxAutoLogin, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            m_checkboxLoginSave->setChecked(true);
    });
    connect(m_checkboxLoginSave, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked)
            m_checkBoxAutoLogin->setChecked(false);
    });
}

void SiteLoginWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page is shown again after a logout; without this flag the automatic login would run once
    // more and undo it.
    if (m_shown)
        return;
    m_shown = true;
    // A first argument containing "version" in any case does not count as a URL, so the stored
    // automatic login still applies. With any other first argument the stored setting is passed
    // over, even when the URL lacks credentials.
    const bool urlArgument = !m_launchArguments.isEmpty()
        && !m_launchArguments.first().contains(QLatin1String("version"), Qt::CaseInsensitive);
    if (urlArgument) {
        if (takeLaunchCredentials())
            startAutomaticLogin();
    } else if (autoLogin) {
        startAutomaticLogin();
    }
}

// A URL with "userid" (id, optionally "@" and a site letter) and "userpw"
// fills the form; false when either is missing.
bool SiteLoginWidget::takeLaunchCredentials()
{
    const QUrlQuery query(QUrl(m_launchArguments.first()));
    const QString userid = query.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded);
    const QString userpw = query.queryItemValue(QStringLiteral("userpw"), QUrl::FullyDecoded);
    if (userid.isEmpty() || userpw.isEmpty())
        return false;
    const QStringList parts = userid.split(QLatin1Char('@'));
    m_userIdEdit->setText(parts.first());
    m_userPasswordEdit->setText(userpw);
    if (parts.size() < 2)
        m_siteComboBox->setCurrentIndex(0);
    else
        selectSiteOf(parts.at(1));
    return true;
}

// Of two rows with the same code the later one is chosen.
void SiteLoginWidget::selectSiteOf(const QString &siteLetter)
{
    const QString code = QLatin1Char('@') + siteLetter;
    for (int row = 1; row < m_siteComboBox->count(); ++row) {
        if (m_siteComboBox->itemData(row).toString() == code)
            m_siteComboBox->setCurrentIndex(row);
    }
}

void SiteLoginWidget::startAutomaticLogin()
{
    m_automaticLogin->start();
}

// The form stays disabled while the alert or the login runs, so a second click cannot start
// another one. It is enabled again after a success too, ready for the return from a logout.
void SiteLoginWidget::onLoginButtonClicked()
{
    setFormEnabled(false);
    const QString id = m_userIdEdit->text().simplified();
    const QString password = m_userPasswordEdit->text().simplified();
    // Stored before the outcome is known, so the id and the boxes are remembered after a failed
    // login as well.
    storeSettings(id, password);
    if (id.isEmpty() || password.isEmpty())
        showAlert(QStringLiteral("ID와 비밀번호를 다시 확인해 주세요."));
    else
        login(id, password);
    setFormEnabled(true);
}

void SiteLoginWidget::setFormEnabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *> { m_buttonLogin, m_userIdEdit,
             m_userPasswordEdit, m_siteComboBox, m_checkBoxAutoLogin, m_checkboxLoginSave })
        widget->setEnabled(enabled);
}

// An empty password does not overwrite the remembered one. With the save box clear the site and id
// are not written, and restoreSettings() does not read them back, because the flag written last is
// then false.
void SiteLoginWidget::storeSettings(const QString &id, const QString &password)
{
    QSettings settings;
    if (m_checkboxLoginSave->isChecked()) {
        SettingsKeys::siteSelect.write(settings, m_siteComboBox->currentIndex());
        SettingsKeys::userId.write(settings, id);
        if (!password.isEmpty())
            storeRememberedPassword(password);
    }
    SettingsKeys::autoLogin.write(settings, m_checkBoxAutoLogin->isChecked());
    SettingsKeys::userIdMemorys.write(settings, m_checkboxLoginSave->isChecked());
}

// The site's code is appended to the id: "abc" with "@C" logs in as "abc@C", while the first site
// sends just "abc". The nickname and message are filled in by the control.
void SiteLoginWidget::login(const QString &id, const QString &password)
{
    const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
    const QString siteCode = m_siteComboBox->currentData().toString().simplified();
    QString nickname;
    QString message;
    if (control->login(id + siteCode, password, nickname, message)) {
        // Comes before the signal, so the cookies are handed over before the main window starts
        // its slide to the work page.
        control->syncCookiesToWebView();
        // Without a nickname the header shows the id as typed, without the site's code.
        emit onLoginResult(nickname.isEmpty() ? id : nickname);
        return;
    }
    // A failure that brings no message of its own is reported as a network failure.
    showAlert(message.isEmpty() ? QStringLiteral("네트워크 통신에 실패 하였습니다.") : message);
}
