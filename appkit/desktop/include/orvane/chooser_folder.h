// Where the file chooser opens: the folder of the image the user chose last, else the home folder.
#pragma once

#include <QUrl>

namespace orvane {

// The folder of the last chosen image while it still exists, else the user's home folder.
QUrl chooserFolder();

// Remembers the folder of `file` for the next chooser, in this user's settings of either app.
void rememberChosenFile(const QUrl& file);

}  // namespace orvane
