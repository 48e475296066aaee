#pragma once

#include <QStringList>

// "glademark --backup [FOLDER]": one checked copy of the register without a
// window, into FOLDER or the folder of the options file. True when the
// arguments ask for it (argv[1] is "--backup").
bool IsBackupCommand(int argc, char *argv[]);
// Runs it: 0 with the copy's path on stdout, 1 with the reason on stderr when
// no good copy was made, 2 for arguments it does not take. Needs the
// application object.
int RunBackupCommand(const QStringList &arguments);
