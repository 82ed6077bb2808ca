#pragma once
// The shared store builder with scripted dialogs and the catalogue windows'
// search state.
#include "TestStore.h"
#include "catalogues/SearchState.h"
#include "common/ScriptedDialogs.h"

namespace zarnel::test {

struct CatalogueFixture : TestStore {
    ScriptedDialogs dialogs;
    SearchState search;
};

} // namespace zarnel::test
