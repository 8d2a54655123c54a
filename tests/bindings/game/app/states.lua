-- The game application as the start script's "Init" gets it (handed in as `app`), started in the
-- input state of the variant (`variant.state`, with its replay file `variant.level`).
check_eq(__get_type(app), "game.CApp")
check_eq(app.GetState(), variant.state)
check_eq(app.GetStateLevel().c_str(), variant.level)
-- The constants read the same on the class and on the object.
check_eq(app.StateNormal, 0)
check_eq(app.StateRecord, game.CApp.StateRecord)
check_eq(app.StatePlayback, 2)
app.GetStateLevel(app)
expect_error("Can't match method to call")
