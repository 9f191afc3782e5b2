-- The load bench's bot: connects, logs in, then chats once a second until
-- the run ends.
local lobby = require("network/lobby")

lobby.connect(bot.host, bot.port, function()
  bot.Begin("login")
  lobby.login("bot-" .. bot.id, function(ok)
    bot.End("login")
    if not ok then bot.Error("login refused") return bot.Done() end
    coroutine.start(function()
      local n = 0
      while true do
        coroutine.wait(1)
        n = n + 1
        lobby.chat("line " .. n .. " from bot " .. bot.id)
      end
    end)
  end)
end)
