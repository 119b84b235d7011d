#pragma once

#include <QString>
#include <QUrl>

// The host's list of cloud service addresses, by key. Addresses come from
// "settings/domains.ini" under the host home (group "domains"), else from built-in defaults.
class KDomainMgr
{
public:
    KDomainMgr();

    // The base address of the service `key` ("folia", "skymart", "drive", ...); empty when unknown.
    QString getDomainUrl(const QString &key) const;
    QString getDriveUrl() const;
    QString getAccountUrl() const;

    // Whether the suite runs against a company's own cloud installation ("general/intranet").
    bool isIntranet() const;

    // True for an address served by one of the cloud services: same scheme, host and port as a
    // known service address, or an https address on the default port on the cloud's base domain
    // ("general/cloudDomain", default "orvix.example") or one of its subdomains.
    bool isCloudUrl(const QUrl &url) const;

private:
    QString settingsPath() const;
};
