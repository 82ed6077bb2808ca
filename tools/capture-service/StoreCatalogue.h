#pragma once
// What the service reads from the suite's store, and only reads: the
// highest evaluation number and the catalogues of protocols, groups and
// athletes. A store that does not exist yet is not created: it simply holds
// nothing so far.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace zarnel {
class Store;
}

namespace zarnel::service {

struct CatalogueEntry {
    int number = 0;
    QString name;   // protocol description, group name, athlete name
    QString detail; // group season, athlete nickname
};

class StoreCatalogue {
public:
    // folder: the data folder (ZARNEL_HOME or the suite's rule).
    explicit StoreCatalogue(QString folder);
    ~StoreCatalogue();

    // nullopt when the store could not be read (the reason in lastError()).
    std::optional<int> highestEvaluation();
    QList<CatalogueEntry> protocols();
    QList<CatalogueEntry> groups();
    QList<CatalogueEntry> athletes();
    std::optional<CatalogueEntry> group(int number);
    std::optional<CatalogueEntry> athlete(int number);

    // Whether the store is there to read (a server, or the file).
    bool exists() { return ensureOpen() == Open::Yes; }
    // Whether another program changed the store since the last call.
    bool changed();
    const QString& lastError() const { return error_; }
    QString describe() const;

private:
    enum class Open { Yes, NoStoreYet, Failed };
    Open ensureOpen();
    QList<CatalogueEntry> list(const QString& sql);

    QString folder_;
    std::unique_ptr<Store> store_;
    QString error_;
    qint64 seenVersion_ = -2;
};

} // namespace zarnel::service
