-- The launch script: starts a shell script, with administrator rights when asked, sends its
-- output to a file and answers the process identifier of the started shell.
-- Parameters: script path, "adm" or "", the prompt of the password dialog, the output path.
on action(parameters)
	set scriptPath to item 1 of parameters
	set adminFlag to item 2 of parameters
	set promptText to item 3 of parameters
	set outputPath to item 4 of parameters
	set command to "/bin/bash " & quoted form of scriptPath & " > " & quoted form of outputPath & " 2>&1 & echo $!"
	if adminFlag is "adm" then
		return (do shell script command with administrator privileges with prompt promptText) as integer
	else
		return (do shell script command) as integer
	end if
end action
