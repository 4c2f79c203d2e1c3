// The disc image formats that both apps accept, in one list for file choosers, drops and the windows' notes.
#pragma once

#include <QString>
#include <QStringList>

namespace orvane {

// The file-name extensions, without the dot, in the order they are shown: iso, bin, cue, chd, zso.
const QStringList& discImageExtensions();

// The file chooser's filter: "Disc images (*.iso *.bin *.cue *.chd *.zso)".
QStringList discImageNameFilters();

// The list for a sentence, the same in every text: ".iso, .bin/.cue, .chd or .zso".
QString discImageFormats();

}  // namespace orvane
