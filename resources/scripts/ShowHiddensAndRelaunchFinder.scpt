-- Switches the Finder's hidden-files visibility on and relaunches the Finder.
do shell script "defaults write com.apple.finder AppleShowAllFiles -bool true"
tell application "Finder" to quit
delay 1
tell application "Finder" to activate
