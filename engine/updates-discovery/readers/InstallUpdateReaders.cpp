#include "engine/updates-discovery/readers/InstallUpdateReaders.h"

#include "engine/updates-discovery/readers/AppStoreUpdateReader.h"
#include "engine/updates-discovery/readers/BrewUpdateReader.h"
#include "engine/updates-discovery/readers/CustomUpdateReader.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"

namespace purgo {

void installUpdateReaders(UpdateReaderMakers &makers)
{
    makers.set(int(UpdaterItemType::sparkle), SparkleUpdateReader::make);
    makers.set(int(UpdaterItemType::electron), ElectronYmlUpdateReader::make);
    makers.set(int(UpdaterItemType::squirrel), SquirrelUpdateReader::make);
    makers.set(int(UpdaterItemType::appStore), AppStoreUpdateReader::make);
    makers.set(int(UpdaterItemType::iOS), AppStoreUpdateReader::make);
    makers.set(int(UpdaterItemType::homebrew), BrewUpdateReader::make);
    makers.set(int(UpdaterItemType::custom), CustomUpdateReader::make);
}

} // namespace purgo
