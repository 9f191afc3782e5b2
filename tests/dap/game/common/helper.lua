local helper = { seen = 0 }

function helper.note(n)
  helper.seen = n -- NOTE
  return n
end

return helper
