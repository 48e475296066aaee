/*
 * Sets up the program's global objects from the path finder onwards, each owned by a member and
 * published through a raw pointer, and takes them down in reverse, clearing each pointer before
 * its object goes.
 */
#include "support/AppGlobals.h"

#include "acts/DBAct.h"
#include "foundation/BasicTypes.h"

AppGlobals::AppGlobals(bool withDatabase, TestEngine engine)
{
    paths = std::make_unique<TPathFinder>(dir.path(), dir.path());
    SystemPath = paths.get();
    *ProgramOptions = TProgramOptions(); // back to the defaults
    if (withDatabase) {
        db = std::make_unique<TestDatabase>(true, engine);
        module = std::make_unique<TDBModule>(db->path());
        DBModule = module.get();
        dmAct = std::make_unique<TDMAct>();
        DMAct = dmAct.get();
        dmCut = std::make_unique<TDMCut>();
        DMCut = dmCut.get();
    }
}

AppGlobals::~AppGlobals()
{
    DMCut = nullptr;
    dmCut.reset();
    DMAct = nullptr;
    dmAct.reset();
    DBModule = nullptr;
    module.reset();
    // Once this body ends, db, paths and dir are destroyed in that order.
    SystemPath = nullptr;
    *ProgramOptions = TProgramOptions();
}
