-- holmfast.update, the host's update flow: what a live game does at start: ask the patch server
-- for its version, and when it is newer download the patch archives it
-- lists, check their MD5, unpack them, check every unpacked file, put them
-- in the data directory with the patch list, write the new version record
-- and restart the script host, which then loads the patched scripts.
--
-- The server's folder is what `holmfast-pack release` writes: version.json,
-- upkInfo.cfg, the .upkl archives, upkMd5.lua (archive, MD5, size) and
-- patchMd5.lua (file, MD5, archive). Nothing in the data directory changes
-- until every file of the patch has been checked, so a damaged patch leaves
-- the installed version working. Its lines start with the game's name.
--
--   require("holmfast.update").run("mygame", "http://127.0.0.1:8080/", function(updating) ... end)
local updater = {}
local Util = Holmfast.Util

local function loading(fraction, cue)
  local indicator = Holmfast.TouchLoading.Instance
  if indicator then indicator:Set(fraction, cue) end
end

-- The lines of a list as fields split at tabs; nil when a line has fewer than `count`.
local function parseList(text, count)
  local rows = {}
  for line in text:gmatch("[^\n]+") do
    local fields = {}
    for field in line:gmatch("[^\t]+") do fields[#fields + 1] = field end
    if #fields < count then return nil end
    rows[#rows + 1] = fields
  end
  return rows
end

local function folderOf(path) return path:match("^(.*)/[^/]*$") end

-- An update in progress: the version it starts from and the function it
-- ends with, called once whatever fails later.
local function ended(run, updating)
  if run.over then return end
  run.over = true
  run.done(updating)
end

local function fail(run, why)
  if run.over then return end
  print(run.game .. ": update refused: " .. why .. "; staying at version " .. run.current)
  loading(1, "Update failed: " .. why .. " (version " .. run.current .. ")")
  ended(run, false)
end

-- Every patched file, unpacked below stage/base/<archive>/, must be the one
-- the list names; then they go to the data directory, the list after them
-- and the record last, so a record never names files that are not there.
local function install(run, stage, files, recordText)
  for _, f in ipairs(files) do
    local name, md5, archive = f[1], f[2], f[3]
    local unpacked = stage .. "base/" .. archive .. "/" .. name
    local sum = Util.md5file(unpacked)
    if sum ~= md5 then return fail(run, name .. " unpacked with MD5 '" .. sum .. "', not " .. md5) end
  end
  local patchList = {}
  for _, f in ipairs(files) do
    local name = f[1]
    local folder = folderOf(name)
    if folder then Util.createDirectory(Util.DataPath .. folder) end
    local moved, err = os.rename(stage .. "base/" .. f[3] .. "/" .. name, Util.DataPath .. name)
    if not moved then return fail(run, err) end
    patchList[#patchList + 1] = table.concat(f, "\t")
  end
  Util.CreateFile(Util.DataPath .. "patchMd5.lua", table.concat(patchList, "\n") .. "\n")
  local record = Holmfast.VersionCfg.Create(recordText)
  record:Save(Util.DataPath .. "version.json")
  print(string.format("%s: update to %s installed (%d files); restarting the scripts", run.game, record.version, #files))
  loading(1, "Updated to " .. record.version)
  ended(run, true)
  Holmfast.LuaHelper.GetLuaManager():Restart()
end

local function unpackArchives(run, stage, files, recordText)
  loading(0, "Unpacking")
  Holmfast.ZipInterface.StartUnzip("file://" .. stage, stage,
    function(fraction) loading(fraction, "Unpacking") end,
    function(ok, milliseconds)
      if not ok then return fail(run, "the archives did not unpack") end
      print(string.format("%s: unpacked the patch in %.0f ms", run.game, milliseconds))
      install(run, stage, files, recordText)
    end)
end

local function download(run, base, stage, archives, files, recordText, version)
  local mgr = Holmfast.DownLoadMgr
  local total = 0
  for _, a in ipairs(archives) do total = total + tonumber(a[3]) end
  local flag = "patch-" .. version
  mgr.taskFlag = flag
  mgr.allbyes = math.max(total, 1)
  mgr.downloadCount = #archives
  local finished = 0
  print(string.format("%s: downloading %d archives, %d bytes", run.game, #archives, total))
  for _, a in ipairs(archives) do
    local name, md5 = a[1], a[2]
    mgr.AddTask(flag, base .. name, stage .. name, tonumber(a[3]),
      function(bytes, all)
        loading(bytes / all, string.format("Downloading %d/%d: %d of %d bytes", finished + 1, #archives, bytes, all))
      end,
      function(state, _message, _remaining, url)
        if state ~= 0 then return fail(run, url .. " did not download (" .. state .. ")") end
        local sum = Util.md5file(stage .. name)
        if sum ~= md5 then
          mgr.stopAllTask()
          return fail(run, name .. " has MD5 '" .. sum .. "', the server lists " .. md5)
        end
        finished = finished + 1
        print(string.format("%s: %s downloaded and checked (%d/%d)", run.game, name, finished, #archives))
        if finished == #archives then unpackArchives(run, stage, files, recordText) end
      end)
  end
end

-- `game`: the name the log lines start with; `base`: the patch server's
-- folder URL, ending in "/". done(updating) runs once: false when the game
-- goes on at this version, true when the scripts restart at the new one.
function updater.run(game, base, done)
  local current = Holmfast.GameManager.versionCfg.version
  local run = { game = game, current = current, done = done }
  loading(0, "Checking the version")
  Util.DownLoadText(base .. "version.json", "", function(ok, recordText)
    local parsed, record = pcall(Holmfast.VersionCfg.Create, recordText or "")
    if not ok or not parsed then return fail(run, "the server's version record did not arrive") end
    if not Util.CompareVersion(current, record.version) then
      print(game .. ": version " .. current .. " is up to date, nothing to download")
      loading(1, "Version " .. current)
      return ended(run, false)
    end
    print(string.format("%s: the server has version %s, this client %s", game, record.version, current))
    Util.DownLoadText(base .. "upkMd5.lua", "", function(okArchives, archiveText)
      Util.DownLoadText(base .. "patchMd5.lua", "", function(okFiles, fileText)
        local archives = okArchives and parseList(archiveText, 3)
        local files = okFiles and parseList(fileText, 3)
        if not archives or not files then return fail(run, "the server's lists did not arrive") end
        local stage = Util.DataPath .. "update/"
        Util.createDirectory(stage)
        Util.DownLoadText(base .. "upkInfo.cfg", stage .. "upkInfo.cfg", function(okInfo)
          if not okInfo then return fail(run, "upkInfo.cfg did not arrive") end
          if #archives == 0 then return install(run, stage, files, recordText) end
          download(run, base, stage, archives, files, recordText, record.version)
        end)
      end)
    end)
  end)
end

return updater
