-- wrk script: POST check-in as the game's client does.
--   fresh:  every request is a new player's first check-in (claims an id, pairs or opens a match)
--   steady: a pool of known players per thread checks in again and again, each with its secret
local threads = {}
local nextThread = 0

function setup(thread)
    nextThread = nextThread + 1
    thread:set("threadId", nextThread)
    table.insert(threads, thread)
end

function init(args)
    math.randomseed(os.time() * 100 + threadId)
    mode = args[1] or "fresh"
    prefix = "wrk-" .. threadId .. "-" .. math.random(1, 1000000000) .. "-"
    counter = 0
    pool = {}
    poolSize = 64
    turn = 0
end

local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}

function request()
    if mode == "steady" and #pool >= poolSize then
        turn = turn % #pool + 1
        local player = pool[turn]
        return wrk.format("POST", "/check-in", headers,
            "playerId=" .. player.id .. "&netcodeVersion=1&playerSecret=" .. player.secret)
    end
    counter = counter + 1
    return wrk.format("POST", "/check-in", headers, "playerId=" .. prefix .. counter .. "&netcodeVersion=1")
end

function response(status, headers, body)
    if mode ~= "steady" or #pool >= poolSize then
        return
    end
    local secret = body:match('"playerSecret":"(%x+)"')
    if secret then
        -- A newcomer takes the client seat when it is paired, else the server seat.
        local id = body:match('"clientPlayer":{"playerId":"([^"]+)"') or body:match('"serverPlayer":{"playerId":"([^"]+)"')
        table.insert(pool, {id = id, secret = secret})
    end
end
