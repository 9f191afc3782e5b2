-- The load bench's idle bot: connects and stays connected.
require("network/lobby").connect(bot.host, bot.port, function() end)
