#pragma once

#include "acts/DBAct.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "foundation/FileUtils.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <memory>

// The program's globals for one test: paths in a temporary folder, the
// options at their defaults and, unless told otherwise, the main data module
// on a fresh copy of the demo database. Restores them all when it goes.
struct AppGlobals {
    explicit AppGlobals(bool withDatabase = true, TestEngine engine = TestEngine::File);
    ~AppGlobals();
    AppGlobals(const AppGlobals &) = delete;
    AppGlobals &operator=(const AppGlobals &) = delete;

    QTemporaryDir dir;
    std::unique_ptr<TPathFinder> paths;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDBModule> module;
    std::unique_ptr<TDMAct> dmAct;
    std::unique_ptr<TDMCut> dmCut;
};
