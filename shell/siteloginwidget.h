#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The login page: site, id and password, with the id (and, to stay logged
// in, the password in cipher form) remembered in the settings. It logs in by
// itself after its first show when the program was started with credentials
// in a URL or the user chose to stay logged in, and reports each successful
// login with the name to show for the user.
class SiteLoginWidget : public QWidget {
    Q_OBJECT

public:
    // Pause between the first show and a login the view starts by itself.
    static constexpr int automaticLoginDelayMs = 500;

    explicit SiteLoginWidget(QWidget *parent = nullptr);

    // The program's arguments after its name; the first may be a login URL.
    // Taken from the application at construction.
    void setLaunchArguments(const QStringList &arguments);

signals:
    // The site's nickname of the user, or the id as typed when it gave none.
    void onLoginResult(QString userid);

public slots:
    void onLoginButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupForm();
    QLayout *createLogoColumn();
    QLayout *createFieldColumn();
    QLineEdit *createField(const char *objectName, const QString &placeholder);
    static void dimPlaceholder(QLineEdit *field);
    void fillSites();
    void restoreSettings();
    void connectForm();
    bool takeLaunchCredentials();
    void selectSiteOf(const QString &siteLetter);
    void startAutomaticLogin();
    void setFormEnabled(bool enabled);
    void storeSettings(const QString &id, const QString &password);
    void login(const QString &id, const QString &password);

    QFrame *m_siteLoginFrame = nullptr;
    QLabel *m_welcomeLabel = nullptr;
    QLabel *m_loginLogoLabel = nullptr;
    QFrame *m_loginCenterLine = nullptr;
    QLineEdit *m_userIdEdit = nullptr;
    QLineEdit *m_userPasswordEdit = nullptr;
    QComboBox *m_siteComboBox = nullptr;
    QCheckBox *m_checkboxLoginSave = nullptr;
    QCheckBox *m_checkBoxAutoLogin = nullptr;
    QPushButton *m_buttonLogin = nullptr;
    QLabel *m_copyrightLabel = nullptr;

    bool autoLogin = false;
    bool m_shown = false;
    // Runs once, after the first show, when the view logs in by itself.
    QTimer *m_automaticLogin = nullptr;
    QStringList m_launchArguments;
};
