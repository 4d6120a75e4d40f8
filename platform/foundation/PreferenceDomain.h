#pragma once
// A named preference domain: one property-list dictionary stored as
// preferencesFolder()/NAME.plist (see Folders.h), read whole into memory and written back whole.
#include <QString>
#include <QVariantMap>

namespace foundation {

class PreferenceDomain {
public:
    // Loads the domain; a missing or unreadable file, or one whose root is not a dictionary, gives an
    // empty domain. A name that is not a single safe file name gives an invalid, empty domain.
    explicit PreferenceDomain(const QString& name);

    const QString& name() const { return m_name; }
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    const QVariantMap& values() const { return m_values; }
    void replaceValues(const QVariantMap& values) { m_values = values; }

    // Writes the whole domain back atomically, creating the preferences folder when missing.
    bool write() const;

    // The file of a domain; empty for a name that could leave the preferences folder.
    static QString pathForName(const QString& name);
    static QVariantMap read(const QString& name);
    static bool write(const QString& name, const QVariantMap& values);

    // Moves the file of an older domain to the current domain's name when the current one has no
    // file and the older one has. An existing current file is never replaced. Answers false (with
    // the reason) only when a move was needed and failed; the caller decides what to log.
    static bool moveOlderDomain(const QString& olderName, const QString& currentName, QString* failureReason = nullptr);

private:
    QString m_name;
    QString m_path;
    QVariantMap m_values;
};

}  // namespace foundation
