#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// The bar above the work views: the title of the view on show, the user
// logged in, and the logout button.
class SeenHeader : public QWidget {
    Q_OBJECT

public:
    explicit SeenHeader(QWidget *parent = nullptr);

    // The title of a work view by its page index.
    void setPageTitle(int pageIndex);
    void setUserId(const QString &userId);

signals:
    void fireLogout();

private:
    void setupForm();
    QFrame *addLine(const char *objectName);
    QLabel *addLabel(const char *objectName);

    QFrame *m_headerLine = nullptr;
    QLabel *m_headerLabel = nullptr;
    QLabel *m_userImageLabel = nullptr;
    QLabel *m_userIdLabel = nullptr;
    QPushButton *m_logoutBtn = nullptr;
    QFrame *m_headerLine2 = nullptr;
    QString m_userId;
};
