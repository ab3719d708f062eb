#pragma once

#include <QWebEnginePage>

// A page of the site in an embedded view. Besides the system's trust it
// trusts the CA certificate that the configuration names for the site's https
// hosts, as the program's own requests do: a server certificate that this CA
// issued for the page's host is accepted, every other certificate error stands.
class SiteWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit SiteWebPage(QObject *parent = nullptr);

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
};
