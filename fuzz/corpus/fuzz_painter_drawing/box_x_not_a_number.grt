object (TGrfRootComp)
    object (TGrfBox)
        Name = "B"
        X = 7,5
        W = 40
        H = 20
    end
end
