// The member of AppPermissionsLocalizable that names a permission kind.
#include "engine/texts/AppPermissionsLocalizable.h"

namespace purgo {

// Takes a plain int, so the compiler cannot check these labels against the permission kinds. A
// kind inserted or moved there must get the same number here, or every later title shifts to the
// wrong permission.
QString AppPermissionsLocalizable::titleForPermissionType(int kindRawValue)
{
    // The raw values of the permission kinds, in their display order.
    switch (kindRawValue) {
    case 0: return camera();
    case 1: return microphone();
    case 2: return screenRecording();
    case 3: return location();
    case 4: return photos();
    case 5: return contacts();
    case 6: return calendar();
    case 7: return reminders();
    // The title is fetched on each call and not stored.
    case 8: return fullDiskAccess();
    case 9: return accessibility();
    case 10: return automation();
    case 11: return inputMonitoring();
    case 12: return downloads();
    case 13: return documents();
    case 14: return desktop();
    case 15: return mediaLibrary();
    case 16: return speechRecognition();
    case 17: return bluetooth();
    case 18: return focusStatus();
    case 19: return motionAndFitness();
    case 20: return homeData();
    case 21: return audioCapture();
    case 22: return developerTools();
    case 23: return endpointSecurity();
    case 24: return networkVolumes();
    case 25: return removableVolumes();
    case 26: return sysAdminFiles();
    case 27: return appManagement();
    case 28: return passkeys();
    // Values outside 0 to 28, such as -1 or 29, give a null string, which callers can test with
    // isEmpty().
    default: return QString();
    }
}

} // namespace purgo
