-- {{name}}: the functions the host calls (docs/script-api.md). On a phone
-- the game first brings itself up to the patch server's version, with the
-- host's own update flow (holmfast.update); then it shows its first screen
-- and talks to the game server.
game = {}
local first = require("screens/first")
local server = require("network/server")

local function play()
  print("{{name}}: playing " .. Holmfast.GameManager.versionCfg.version .. ": " .. first.greeting)
  first.show()
  server.connect(first.status)
end

function game.Main(startType)
  print("{{name}}: started (" .. startType .. ") at " .. Holmfast.GameManager.versionCfg.version)
  local patchServer = os.getenv("PATCH_URL")
  -- A desktop player runs its build as it is; a phone asks the patch server.
  if Holmfast.Util.IsResearchPlatform() or not patchServer then return play() end
  require("holmfast.update").run("{{name}}", patchServer, function(updating)
    if not updating then play() end
  end)
end

-- holmfast-player --watch swapped changed scripts in (names: their modules).
function game.OnReload(names)
  print("{{name}}: reloaded " .. table.concat(names, ", ") .. ": " .. first.greeting)
  first.show()
end

function game.OnApplicationQuit()
  print("{{name}}: quitting")
end
