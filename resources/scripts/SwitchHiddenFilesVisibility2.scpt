-- Switches the Finder's hidden-files visibility on, bringing the Finder to the front.
tell application "Finder" to activate
tell application "System Events"
    keystroke "." using {command down, shift down}
end tell
