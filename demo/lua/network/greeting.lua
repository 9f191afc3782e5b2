local greeting = {}

function greeting.hello()
  print("demo: hello from the lua_network bundle")
end

return greeting
