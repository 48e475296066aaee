#pragma once

#include "support/TestDatabase.h"

#include <QTest>

Q_DECLARE_METATYPE(TestEngine)

// A suite whose initTestCase_data() calls AddEngineRows() runs every case
// twice: on a register file and on a database of the tests' own server.
inline void AddEngineRows()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::newRow("file") << TestEngine::File;
    QTest::newRow("server") << TestEngine::Server;
}

// The engine of the running case, from init() or a test function.
inline TestEngine CurrentEngine()
{
    QFETCH_GLOBAL(TestEngine, engine);
    return engine;
}
