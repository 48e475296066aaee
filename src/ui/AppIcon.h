#pragma once

#include <QIcon>

// The program's icon: a fir tree, drawn so that no image file has to ship.
QIcon ProgramIcon();
