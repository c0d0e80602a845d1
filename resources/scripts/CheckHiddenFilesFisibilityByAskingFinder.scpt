-- Lists the names of the items of the home folder as the Finder shows them. The home folder
-- always holds dot-files, so a name beginning with "." appears exactly when hidden files are shown.
tell application "Finder"
    set itemNames to name of every item of (path to home folder)
end tell
return itemNames
