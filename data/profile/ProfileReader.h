#pragma once
// Reads evaluations for their profiles without moving any table a window
// shows: one evaluation through its own maval with saval as the detail, an
// athlete's or every evaluation in one forward pass over the two tables.
#include "EvaluationProfile.h"
#include <functional>
#include <memory>
#include <optional>

namespace zarnel {

class Record;
class Store;
class Table;

namespace profile {

// The profile's view of a maval row and the saval rows a table shows for it
// (the detail set of that row).
EvaluationData evaluationData(const Record& mavalRow, const Table& savalDetail);

class ProfileReader {
public:
    explicit ProfileReader(Store& store);
    ~ProfileReader();
    ProfileReader(const ProfileReader&) = delete;
    ProfileReader& operator=(const ProfileReader&) = delete;

    // The evaluation as the store holds it now; nullopt when there is none.
    std::optional<EvaluationData> evaluation(int avaliacao);
    // Every evaluation of one athlete, or of the whole store, in key order.
    // Throws StoreError when the store cannot be read.
    using Visit = std::function<void(const EvaluationData&)>;
    int athlete(int avaliado, const Visit& visit);
    int all(const Visit& visit);

private:
    int walk(std::optional<int> avaliado, const Visit& visit);
    Store& store_;
    std::unique_ptr<Table> maval_;
    std::unique_ptr<Table> saval_;
};

} // namespace profile
} // namespace zarnel
